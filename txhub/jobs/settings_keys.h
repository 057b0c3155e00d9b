// The section and key names of the Communications Manager's own settings
// (the program's settings file, "Brenlow Devices, Inc./txhub.ini"), with
// their defaults. Keys are matched without regard to letter case, so "Days to
// Track", as the log writer reads it, is the same key as "Days To Track",
// which the Options dialog writes.
#pragma once

namespace vexil::txhub::settings {

inline constexpr const char* kSettings = "Settings";
inline constexpr const char* kErrorChecking = "ErrorChecking";  ///< default 0
inline constexpr int kErrorCheckingDefault = 0;
inline constexpr const char* kTwentyFourHourClock = "24HourClock";  ///< 1: 24-hour times; default 0
inline constexpr int kTwentyFourHourClockDefault = 0;
/// How many jobs may be sent at once, each over a link of its own (another
/// COM port, TCP/IP address and port, printer port); 1, the default, sends
/// one job at a time. `--parallel-links N` overrides it.
inline constexpr const char* kParallelLinks = "Parallel Links";
inline constexpr int kParallelLinksDefault = 1;
inline constexpr int kParallelLinksMax = 1000;

inline constexpr const char* kLogOptions = "Log Options";
inline constexpr const char* kLogEnabled = "Log Enabled";  ///< 1: write transmission logs; default 1
inline constexpr int kLogEnabledDefault = 1;
inline constexpr const char* kLogLimited = "Log Limited";  ///< 1: keep a limited number of days; default 1
inline constexpr int kLogLimitedDefault = 1;
/// The log writer's name of the key, and its default for an absent key: 7
/// days; 0 keeps every file.
inline constexpr const char* kDaysToTrack = "Days to Track";
inline constexpr int kDaysToTrackDefault = 7;
/// The Options dialog's own name and default of the same key.
inline constexpr const char* kDaysToTrackDialog = "Days To Track";
inline constexpr int kDaysToTrackDialogDefault = 1;

/// The browser console: "Web" = [HOST:]PORT to serve it on (empty: off);
/// beyond loopback it needs "WebCertificate" and "WebKey" (PEM files).
inline constexpr const char* kWeb = "Web";
inline constexpr const char* kWebCertificate = "WebCertificate";
inline constexpr const char* kWebKey = "WebKey";

/// The fleet: "Broker" = HOST:PORT of the MQTT broker and "Hub" = this
/// hub's name on it (both: the hub takes jobs from the broker); the
/// broker's user and a file holding its password; TLS with "BrokerCaFile"
/// or "BrokerCaFolder", and a client certificate and key when the broker
/// asks for one.
inline constexpr const char* kBroker = "Broker";
inline constexpr const char* kHub = "Hub";
inline constexpr const char* kBrokerUser = "BrokerUser";
inline constexpr const char* kBrokerPasswordFile = "BrokerPasswordFile";
inline constexpr const char* kBrokerCaFile = "BrokerCaFile";
inline constexpr const char* kBrokerCaFolder = "BrokerCaFolder";
inline constexpr const char* kBrokerCertificate = "BrokerCertificate";
inline constexpr const char* kBrokerKey = "BrokerKey";

}  // namespace vexil::txhub::settings
