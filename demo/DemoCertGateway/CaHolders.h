#pragma once
// What the demo CA keeps of its holders for the request door, in the gateway's state folder:
//   ca-authkeys/<CN>        a holder's 16-byte request-authentication key (0600), made at init
//                           or registered by an RA operator
//   ra-kek                  the 16-byte two-key triple-DES key under which RA operators send
//                           those keys (0600), made at init
//   uqca/<login>/           per demo user (0700): uqpca.cer (the root, CA kind 7), uquca.cer
//                           (the issuing CA, kind 6) and uquserid.sec (the user's names and
//                           authentication key under the registration PIN, 0600); the PIN is
//                           noted as RegistrationPin of the login in the credentials note
// A CN is used as a file name only when it is letters, digits and '-'.

#include <string>

class CGatewayProfiles;
class CTestCa;

class CCaHolders {
public:
    static std::string AuthKeyFile(const std::string& folder, const std::string& cn) {
        return folder + "/ca-authkeys/" + cn;
    }
    static std::string RaKeyFile(const std::string& folder) { return folder + "/ra-kek"; }
    static std::string FilesFolder(const std::string& folder, const std::string& loginId) {
        return folder + "/uqca/" + loginId;
    }
    static bool ValidCn(const std::string& cn);

    // Init: every profile's authentication key, the RA key and the users' CA files, where missing.
    static bool Init(const std::string& stateDir, const std::string& folder, const CGatewayProfiles& profiles,
                     const CTestCa& ca);

    // False when the holder has no key (or the CN is not a file name).
    static bool ReadAuthKey(const std::string& folder, const std::string& cn, std::string& key);
    static bool StoreAuthKey(const std::string& folder, const std::string& cn, const std::string& key);
};
