#pragma once
// The demo CA's door for the toolkit's request protocol: POST /uqca with the request as DER,
// answered with a DER CaMessage that echoes the request's body digest.
//   "application/uqca-query"          query and get
//   "application/uqca-certification"  new (the new key's signature, then the MAC under the
//                                     holder's authentication key or the second signature of
//                                     the holder's active certificate), extend and revoke (the
//                                     current key's signature)
//   "application/uqca-registration"   RA registration by the holder of an active certificate
// Replies carry the CA's certificates and CRL (less what the request's hash list holds) and
// their hash list. Anything else is answered with a CaError. Scenario switches
// ([Fault] uqca=...):
//   error        a CaError with [Reply.uqca] Code= and Message=
//   otherbody    a query reply without hits (for any request but a query: another kind)
//   baddigest    the echoed body digest with its last byte changed
//   nocountry    query hits without a country
//   notyetvalid  issued certificates start a day from now
//   otherca      issued certificates are signed by another CA of the issuing CA's name
// What the door did goes into ca-requests.log of the gateway's folder (ids and serials only).

#include "GatewayHttp.h"

#include <string>

class CGatewayState;
class CGatewayScenario;

std::string CaRequestLogFile(const std::string& folder);

CHttpReply AnswerCaRequest(const CHttpRequest& request, CGatewayState& state, const CGatewayScenario& scenario);
