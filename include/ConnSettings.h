#pragma once
// The connection settings that cross between the communications process and the login library
// by value: the servers and ports of each kind of server with the choice made among them, and
// the login, mode and proxy options. Plain standard types only, so both sides can copy it freely.

#include <string>
#include <vector>

struct ConnServerGroup {
    std::vector<std::string> m_Hosts; // in the order connections are tried
    std::vector<std::string> m_Ports; // decimal text, in the order they are tried
    int m_bManual = 0;                // 1: the user picked m_strServer by hand
    std::string m_strServer;
    std::string m_strPort;       // meaningful in the main-server group only
    std::string m_strConnServer; // the last successful connection of this kind
    std::string m_strConnPort;
    std::string m_strExtra1;
    std::string m_strExtra2;
};

struct ConnSettings {
    std::string m_strUserID;
    std::string m_strPassword; // never written to a file
    ConnServerGroup m_MainServer;
    ConnServerGroup m_FileServer;
    int m_bSaveID = 0;
    int m_bOffline = 0; // set by the login dialog, never stored
    int m_bUseProxy = 0;
    std::string m_strProxyAddr;
    std::string m_strProxyPort;
    int m_bUseHttp = 1;
    int m_bProxyByAddress = 1; // how the settings dialog shows the proxy, never stored
    int m_bReserved = 0;
    std::string m_strProxyID;
    std::string m_strProxyPwd;
    int m_bAnnounce = 0;
    std::string m_strVersion = "0"; // the login edition, as the index of its choice
};
