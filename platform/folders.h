// Where the suite keeps its data and settings on this platform.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vexil::folders {

/// The Communications Manager's home folder (what the Site Manager calls the program directory,
/// where job folders, logs, resubmit.ini and locbook.ini live): `option`
/// (from --home) when given, else $TXHUB_HOME, else $XDG_DATA_HOME/txhub
/// (~/.local/share/txhub; an XDG_DATA_HOME that is not absolute is ignored).
/// Empty values count as unset. Created when missing (with its parents).
/// Returns the folder as an absolute path, or nullopt, with a message in
/// `error`, when it cannot be created.
std::optional<std::filesystem::path> txhubHome(const std::optional<std::filesystem::path>& option,
                                               std::string* error = nullptr);

/// The folder of the running executable (from /proc/self/exe; the current
/// folder should that fail).
std::filesystem::path programFolder();

/// A sibling program: `name` in the program folder when it is there and
/// executable, else the first executable `name` on $PATH; nullopt if none.
/// `name` must be a bare file name (no '/'). Empty and relative $PATH entries
/// are skipped; an unset $PATH searches /usr/local/bin:/usr/bin:/bin.
std::optional<std::filesystem::path> findProgram(std::string_view name);

/// $XDG_CONFIG_HOME when absolute, else ~/.config ($HOME, else the password
/// database; /nonexistent/.config when the user has none, rather than a
/// shared folder). Files there are written through ProfileFile, which
/// creates missing folders.
std::filesystem::path configHome();

/// Per-user settings files.
std::filesystem::path txhubSettingsFile();       ///< <config>/Brenlow Devices, Inc./txhub.ini
std::filesystem::path vexilsimSettingsFile();    ///< $VEXILSIM_INI, else <config>/vexilsim.ini
std::filesystem::path dunmorabarSettingsFile();  ///< <config>/VexilNET2.0.ini
std::filesystem::path devicePortsFile();         ///< $VEXIL_PORTS, else <config>/vexil/ports.ini
std::filesystem::path netuseFile();              ///< <config>/vexil/netuse.ini
std::filesystem::path registryFile();            ///< <config>/vexil/registry.ini

/// The device behind a port name: "COM1".."COM16" and "LPT1".."LPT3" (any
/// letter case) through section "Ports" of the device map, else /dev/ttyS<n-1>
/// or /dev/lp<n-1>. A printer port may map to "cups:NAME". Other names:
/// nullopt. The map is read afresh on each call; an empty entry counts as
/// none. An entry that cannot be used gives nullopt rather than another
/// device: a path that is not absolute, "cups:" for a serial port, or a queue
/// name with blanks, '/', '\', '#', '?' or quotes.
std::optional<std::string> mapDevice(std::string_view portName);

}  // namespace vexil::folders
