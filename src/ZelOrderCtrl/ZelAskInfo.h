#pragma once
// One line of an order of an order button, made on the first order and reused by later ones.

#include <string>

struct ZelAskInfo {
    std::string m_strTrCode;   // the transaction code chosen for the line
    int m_nState = 0;          // 0 whenever the line is prepared or a confirmation is refused
    int m_nOrdinal = 0;        // position among the lines sent in the current order
    std::string m_strSendFlag; // CHECKFORORDER of the line, "1" when unbound; "1" is sent
    std::string m_strAccount;  // the account the line is ordered for
    std::string m_strPasswd;   // a vault handle of the certificate password (the CA signs with its own)
};
