/*
 * Gathers what is needed to connect to a broker and the name a hub goes by, with a value given by
 * the caller winning over the settings file. The address is settled first, and without one neither
 * the password file nor the TLS settings are looked at.
 */
#include "txhub/fleet/fleet_setup.h"

#include "platform/profile.h"
#include "platform/regular_file.h"
#include "txhub/jobs/settings_keys.h"

namespace vexil::txhub::fleet {

std::optional<BrokerSetup> brokerSetup(const std::filesystem::path& settingsFile, const std::string& broker,
                                       std::string* error) {
    const ProfileFile settings(settingsFile);
    auto setting = [&](const char* key) { return settings.getString(settings::kSettings, key, ""); };
    const std::string address = broker.empty() ? setting(settings::kBroker) : broker;
    if (address.empty()) return std::nullopt;
    BrokerSetup setup;
    if (!parseBrokerAddress(address, setup, error)) return std::nullopt;
    setup.user = setting(settings::kBrokerUser);
    // Without this setting the password keeps its default; once a file is named, failing to read
    // it ends the whole setup.
    if (const std::string file = setting(settings::kBrokerPasswordFile); !file.empty()) {
        FileRefusal why = FileRefusal::None;
        auto text = readRegularFile(file, Links::Follow, &why);
        if (!text) {
            if (error) *error = "the broker's password file " + file + " " + refusalText(why);
            return std::nullopt;
        }
        // The first line is the password.
        text->erase(std::min(text->find_first_of("\r\n"), text->size()));
        // A file holding "abc\r\n" gives "abc"; one without a line break is taken whole, since
        // min() turns npos into the size.
        setup.password = std::move(*text);
    }
    setup.caFile = setting(settings::kBrokerCaFile);
    setup.caFolder = setting(settings::kBrokerCaFolder);
    setup.certificate = setting(settings::kBrokerCertificate);
    setup.key = setting(settings::kBrokerKey);
    return setup;
}

std::string hubName(const std::filesystem::path& settingsFile, const std::string& hub) {
    if (!hub.empty()) return hub;
    return ProfileFile(settingsFile).getString(settings::kSettings, settings::kHub, "");
}

}  // namespace vexil::txhub::fleet
