#pragma once
// The test switches of the demo gateway: scenario.ini in the state folder, read again whenever
// the file changes, so that a test or a developer changes the gateway's answers while it runs.
//
//   [Scenario]
//   FnStatus=20001        getFnStatus answers this text whatever the certificates are
//   RefuseVersion=1       checkVersion answers "1" even for version 1.3
//   Otp=off               a certificate request needs no validated one-time password
//   OtpCode=123456        sendOtp hands out this code in place of a random one
//   CertDays=20           new certificates are valid this many days (365)
//   [Delay]
//   <endpoint>=MS         the reply waits this long
//   [Fault]
//   <endpoint>=500        status 500 with a body
//   <endpoint>=empty      status 200 and an empty body
//   <endpoint>=long       public-key mode: two blocks of the reply and an 88-byte tail (600 bytes)
//   <endpoint>=badpadding the reply's last block does not open (session mode: invalid padding)
//   [Reply.<endpoint>]
//   <field>=<text>        the reply's field gets this text (added when the reply has none)
// An endpoint's name is its last path part ("doLogin"); "download/Vantor", "echo/ip" and the
// other plain addresses have no switches.

#include <ctime>
#include <string>
#include <utility>
#include <vector>

class CGatewayScenario {
public:
    static std::string File(const std::string& stateDir) { return stateDir + "/scenario.ini"; }

    explicit CGatewayScenario(std::string file) : m_file(std::move(file)) {}
    // Reads the file again when its time or size changed (a missing file switches everything off).
    void Refresh();

    const std::string& FnStatus() const { return m_fnStatus; }
    bool RefuseVersion() const { return m_refuseVersion; }
    bool OtpRequired() const { return m_otpRequired; }
    const std::string& OtpCode() const { return m_otpCode; }
    int CertDays() const { return m_certDays; }
    int DelayMs(const std::string& endpoint) const;
    std::string Fault(const std::string& endpoint) const;
    std::vector<std::pair<std::string, std::string>> ReplyFields(const std::string& endpoint) const;

private:
    std::string m_file;
    std::time_t m_time = -1;
    long long m_size = -1;
    std::string m_fnStatus, m_otpCode;
    bool m_refuseVersion = false, m_otpRequired = true;
    int m_certDays = 365;
};
