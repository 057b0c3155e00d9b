// What the bar remembers: its position, the program folders and the skin,
// with the flags that say what to save when it closes. Read from and written
// to the bar's settings file (bar_keys.h) through a ProfileFile.
#pragma once

#include <optional>
#include <string>

#include "platform/profile.h"

namespace vexil::dunmorabar {

struct StoredPosition {
    long leftTwips = 0;
    long topTwips = 0;
};

struct BarState {
    /// The stored left and top edges in twips, each when stored as a number
    /// (a value that is empty or has no leading decimal digits counts as not
    /// stored, and that edge stays where the window system puts it).
    std::optional<long> storedLeft;
    std::optional<long> storedTop;
    std::string installPath;  ///< folder of Editor, Locbook and txhub; empty when unknown
    std::string paintPath;    ///< folder of psp and anim; empty when unknown
    std::string skinPath;     ///< the applied skin; empty for the built-in look
    /// Set when the operator picked a program's folder, or the paint
    /// program's built-in folder was found: the folders are saved on close.
    bool pathsChanged = false;
    /// Set when a skin was applied after start: the skin is saved on close.
    bool skinChanged = false;

    /// Reads the position, the folders and the skin path; both flags clear.
    static BarState load(const ProfileFile& settings);

    /// What closing the bar saves: the position (in twips) always, the two
    /// folders only when pathsChanged, the skin only when skinChanged and it
    /// is not empty. Returns false when a write failed (the others are still
    /// tried).
    bool save(ProfileFile& settings, StoredPosition position) const;
};

}  // namespace vexil::dunmorabar
