#pragma once
// Control ids of the login window. The skin file places controls by these ids.

namespace login {
enum CtrlId : int {
    IDC_EXIT = 2,
    IDC_LOGIN = 3,
    IDC_EDIT_ID = 2000,
    IDC_EDIT_PASSWD = 2001,
    IDC_STATUS = 2003,
    IDC_CHK_CERT = 2004,
    IDC_SETTING = 2011,
    IDC_TRACERT = 2021,
    IDC_CHK_ID = 2022,
    IDC_CHK_CERTPW = 2023,
    IDC_CHK_PASSWD = 2028,
    IDC_LOGO = 2030,
    IDC_CHK_OFFLINE = 2031,
    IDC_HELP = 2032,
    IDC_CHK_ANNOUNCE = 2033,
    IDC_SKB = 2038,
    IDC_KEY = 2039,
    IDC_CALLME = 2040,
    IDC_BROWSER_B = 2045,
    IDC_BROWSER_N = 2046,
    IDC_BROWSER_L = 2047,
    IDC_VERSION = 2048,
};
} // namespace login
