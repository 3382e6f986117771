#pragma once
// What the message-bus layer exports to other deliverables; everything else stays hidden.

#define ZEL_MSGBUS_API __attribute__((visibility("default")))
