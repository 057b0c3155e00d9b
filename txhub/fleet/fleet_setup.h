/// The broker and the hub's name, from the command line (--broker, --hub)
/// or else the settings ("Settings": "Broker", "Hub" and the user, password
/// file and TLS keys of txhub/jobs/settings_keys.h). The password is read
/// from its file and never shown.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "txhub/fleet/broker_client.h"

namespace vexil::txhub::fleet {

/// The setup for `settingsFile` with the --broker value `broker` (empty:
/// the "Broker" setting). Nullopt without a broker (and `error` left
/// empty), or with the reason in `error` when it cannot be used.
std::optional<BrokerSetup> brokerSetup(const std::filesystem::path& settingsFile, const std::string& broker,
                                       std::string* error);

/// The hub's name: `hub` (--hub) or the "Hub" setting; empty for none.
std::string hubName(const std::filesystem::path& settingsFile, const std::string& hub);

}  // namespace vexil::txhub::fleet
