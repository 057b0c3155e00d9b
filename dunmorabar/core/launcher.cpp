#include "dunmorabar/core/launcher.h"

#include <string>

#include "dunmorabar/core/bar_texts.h"
#include "platform/folders.h"
#include "platform/process.h"

namespace vexil::dunmorabar {

namespace {

constexpr std::array<ProgramEntry, 5> kPrograms = {{
    {ButtonId::Editor, texts::kTipEditor, 1900, 1, "Editor", ProgramFolder::Install, true, texts::kAskEditor},
    {ButtonId::SiteManager, texts::kTipSiteManager, 2880, 2, "Locbook", ProgramFolder::Install, true,
     texts::kAskSiteManager},
    {ButtonId::CommManager, texts::kTipCommManager, 3840, 3, "txhub", ProgramFolder::Install, false,
     texts::kAskCommManager},
    {ButtonId::PaintShopPro, texts::kTipPaintShopPro, 4800, 4, "psp", ProgramFolder::Paint, false,
     texts::kAskPaintShopPro},
    {ButtonId::Animation, texts::kTipAnimation, 5760, 5, "anim", ProgramFolder::Paint, false, texts::kAskAnimation},
}};

std::string& folderOf(BarState& state, ProgramFolder folder) {
    return folder == ProgramFolder::Install ? state.installPath : state.paintPath;
}

}  // namespace

std::span<const ProgramEntry, 5> programTable() { return kPrograms; }

const ProgramEntry& programEntry(ButtonId id) { return kPrograms[static_cast<std::size_t>(id)]; }

std::optional<std::filesystem::path> Launcher::programPath(ButtonId id, const BarState& state) {
    const ProgramEntry& entry = programEntry(id);
    const std::string& folder = entry.folder == ProgramFolder::Install ? state.installPath : state.paintPath;
    if (folder.empty()) return std::nullopt;
    return std::filesystem::path(folder) / entry.program;
}

LaunchOutcome Launcher::start(const std::filesystem::path& program, const std::filesystem::path& workingDir) {
    std::string error;
    if (startDetached(program, {}, &error, workingDir)) return LaunchOutcome::Started;
    log_ << "dunmorabar: " << error << '\n' << std::flush;
    return LaunchOutcome::StartFailed;
}

LaunchOutcome Launcher::startFromFolder(const ProgramEntry& entry, const std::string& folder) {
    const std::filesystem::path dir(folder);
    return start(dir / entry.program, entry.startsInItsFolder ? dir : std::filesystem::path());
}

LaunchOutcome Launcher::press(ButtonId id, BarState& state) {
    const ProgramEntry& entry = programEntry(id);
    std::string& folder = folderOf(state, entry.folder);
    if (!folder.empty()) return startFromFolder(entry, folder);

    if (entry.folder == ProgramFolder::Paint) {
        if (const auto found = folders::findProgram(entry.program)) {
            folder = found->parent_path().string();
            state.pathsChanged = true;
            return startFromFolder(entry, folder);
        }
        for (std::string_view editor : kImageEditors) {
            if (const auto found = folders::findProgram(editor)) return start(*found, {});
        }
    }

    if (!dialogs_.askYesNo(entry.question)) return LaunchOutcome::Declined;
    const auto chosen = dialogs_.chooseProgram(entry);
    if (!chosen || chosen->empty()) return LaunchOutcome::Cancelled;
    folder = std::filesystem::absolute(*chosen).parent_path().string();
    state.pathsChanged = true;
    return startFromFolder(entry, folder);
}

}  // namespace vexil::dunmorabar
