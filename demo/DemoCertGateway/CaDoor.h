#pragma once
// The demo CA's door for the toolkit's request protocol: POST /uqca with the request as DER,
// answered with a DER CaMessage that echoes the request's body digest.
//   "application/uqca-query"          query and get
//   "application/uqca-certification"  new, in the MAC form: the new key's signature and the MAC
//                                     under the holder's authentication key must check out
// Other request kinds are answered with a CaError. Scenario switches ([Fault] uqca=...):
//   error       a CaError with [Reply.uqca] Code= and Message=
//   otherbody   a reply of another kind than the request's
//   baddigest   the echoed body digest with its last byte changed

#include "GatewayHttp.h"

#include <string>
#include <vector>

class CTestCa;
class CGatewayScenario;

// A holder's 16-byte request-authentication key (0600); CNs of letters, digits and '-' only.
std::string CaAuthKeyFile(const std::string& folder, const std::string& cn);
// Makes the keys of these holders that have none yet.
bool MakeCaAuthKeys(const std::string& folder, const std::vector<std::string>& cns);

CHttpReply AnswerCaRequest(const CHttpRequest& request, const CTestCa& ca, const std::string& folder,
                           const CGatewayScenario& scenario);
