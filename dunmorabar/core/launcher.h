// The bar's five buttons and what pressing one does: the program table, the
// questions and file choice when a program's folder is unknown, the paint
// program's built-in places, and the detached start.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>

#include "dunmorabar/core/bar_state.h"

namespace vexil::dunmorabar {

enum class ButtonId { Editor, SiteManager, CommManager, PaintShopPro, Animation };

enum class ProgramFolder {
    Install,  ///< BarState::installPath
    Paint,    ///< BarState::paintPath
};

struct ProgramEntry {
    ButtonId id;
    std::string_view toolTip;  ///< also the button's accessible name
    int leftTwips;
    int pictureNumber;         ///< the skin's picture n (skin.h)
    std::string_view program;  ///< file name in its folder
    ProgramFolder folder;
    bool startsInItsFolder;     ///< working folder = the program's folder; else the bar's own
    std::string_view question;  ///< asked when the folder is unknown
};

/// The buttons left to right.
std::span<const ProgramEntry, 5> programTable();
const ProgramEntry& programEntry(ButtonId id);

/// Image editors tried on PATH, in order, when the paint program's folder is
/// unknown and no `psp` or `anim` is found: the desktop's own paint program.
inline constexpr std::array<std::string_view, 3> kImageEditors = {"gimp", "krita", "pinta"};

/// The operator's side of a launch: the question and the file-open dialog.
class LaunchDialogs {
public:
    virtual ~LaunchDialogs() = default;
    /// Yes/No; true for Yes.
    virtual bool askYesNo(std::string_view question) = 0;
    /// The program file the operator chose for `entry`, or nullopt when the
    /// dialog was cancelled (an empty path counts as cancelled too).
    virtual std::optional<std::filesystem::path> chooseProgram(const ProgramEntry& entry) = 0;
};

enum class LaunchOutcome {
    Started,      ///< the program was started
    StartFailed,  ///< it could not be started: logged, nothing shown
    Declined,     ///< the operator answered No
    Cancelled,    ///< the operator cancelled the file choice
};

/// What a button press does. Starts are detached (never waited for, no
/// zombie); a program that cannot be started is not shown to the operator
/// but logged as one line on `log`.
class Launcher {
public:
    Launcher(LaunchDialogs& dialogs, std::ostream& log) : dialogs_(dialogs), log_(log) {}

    /// Presses `id`: starts its program from its known folder; when the
    /// folder is unknown, the paint programs first look in their built-in
    /// places (`psp` or `anim` in the suite's program folder or on PATH,
    /// whose folder is then kept and marked changed; else an image editor of
    /// kImageEditors, started as it is, no folder kept); then the operator is
    /// asked and may choose the program's file, whose folder is kept and
    /// marked changed before the start.
    LaunchOutcome press(ButtonId id, BarState& state);

    /// The path that pressing `id` starts with the folders in `state`, or
    /// nullopt when its folder is unknown.
    static std::optional<std::filesystem::path> programPath(ButtonId id, const BarState& state);

private:
    LaunchOutcome start(const std::filesystem::path& program, const std::filesystem::path& workingDir);
    LaunchOutcome startFromFolder(const ProgramEntry& entry, const std::string& folder);

    LaunchDialogs& dialogs_;
    std::ostream& log_;
};

}  // namespace vexil::dunmorabar
