#pragma once
// The demo CA's door for the toolkit's request protocol: POST /uqca with the request as DER,
// answered with a DER CaMessage that echoes the request's body digest.
//   "application/uqca-query"          query and get
// Other request kinds are answered with a CaError.

#include "GatewayHttp.h"

class CTestCa;

CHttpReply AnswerCaRequest(const CHttpRequest& request, const CTestCa& ca);
