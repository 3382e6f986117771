#pragma once
// Error codes that the broker's servers put in a reply header.

#include <cstdint>

enum BrokerError : uint32_t {
    BROKER_OK = 0,
    // A user screen asked for that the user never stored.
    BROKER_NO_SUCH_SCREEN = 1,
    // Login: wrong user id or password; locked after five wrong passwords in a row.
    BROKER_BAD_LOGIN = 72100,
    BROKER_LOCKED = 72101,
    // Login: the user already holds as many sessions as the server takes of one user.
    BROKER_TOO_MANY_SESSIONS = 72102,
    BROKER_UNKNOWN_TR = 90001,
    BROKER_NOT_LOGGED_IN = 90002,
    BROKER_BAD_REQUEST = 90003,
    BROKER_NO_SUCH_FILE = 90004,
    // A request about another user than the one logged in on the connection.
    BROKER_OTHER_USER = 90005,
    // No session key yet, or a body that does not open under it.
    BROKER_NO_SESSION_KEY = 90006,
    // An account file asked for without the proof of its user's password, or with a wrong one.
    BROKER_NO_ACCOUNT_PROOF = 90007,
    // A certificate confirmation whose signature does not verify under the demo CA or is not
    // the user's.
    BROKER_BAD_SIGNATURE = 90008,
    // An order whose signature block is missing where one is due, or does not verify for the
    // order's content and the account's owner.
    BROKER_ORDER_SIGNATURE = 80013,
    // An order key that the user already used for an order of other content.
    BROKER_ORDER_KEY_REUSED = 80014,
    // A signed order while the demo CA's revocation list is missing, unreadable or out of date:
    // no signature can be trusted then.
    BROKER_NO_REVOCATION_LIST = 80015,
    // A signed order whose signer's certificate the demo CA revoked: the user needs a new one.
    BROKER_ORDER_REVOKED = 80016,
};
