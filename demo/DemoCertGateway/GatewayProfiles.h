#pragma once
// What the certificate gateway knows of each demo user besides the password: the person id, the
// birthday (8 digits), the mobile numbers and e-mail addresses (comma-separated), the business
// ("STK", or "FT" for the futures customer) and the certificate's common name, personal ID +
// "-00-" + 8 fixed digits. --init writes them to profiles.ini, which the demo's user may edit; a
// later --init adds only the users the file lacks (a state made before they were demo users).

#include <string>
#include <vector>

struct CGatewayProfile {
    std::string loginId, personId, birthday, mobiles, emails, custType, cn;
    // The certificate manager names a user by the person id or by the login id.
    bool IsNamed(const std::string& id) const { return !id.empty() && (id == loginId || id == personId); }
};

class CGatewayProfiles {
public:
    static std::string File(const std::string& folder) { return folder + "/profiles.ini"; }
    static bool AddMissing(const std::string& folder);
    bool Load(const std::string& folder);
    // The user the id names (login id or person id); null when none.
    const CGatewayProfile* Find(const std::string& id) const;
    const std::vector<CGatewayProfile>& All() const { return m_profiles; }

private:
    std::vector<CGatewayProfile> m_profiles;
};
