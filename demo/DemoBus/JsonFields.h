#pragma once
// Reading the members of a JSON request text and writing the values of a reply, as the JSON
// services of the demo bus share them.

#include "market/DemoInstrument.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// A string member without the blank padding of the client's fixed-width fields; empty when
// absent or not a string.
inline QString Member(const QJsonObject& object, const char* name) {
    return object.value(QLatin1String(name)).toString().trimmed();
}

// A member of the request's "query" object.
inline QString QueryMember(const QJsonObject& request, const char* name) {
    return Member(request.value(QLatin1String("query")).toObject(), name);
}

// Error codes of the replies: a request out of form, and one naming another user's data.
constexpr int kBadRequest = 400;
constexpr int kNotYours = 403;

// Futures prices travel as whole numbers, every other price as a number with its decimals.
inline QJsonValue PriceValue(const CDemoInstrument& instrument, qint64 cents) {
    if (instrument.Kind() == EInstrumentKind::Future) return QJsonValue(qint64(cents / 100));
    return QJsonValue(double(cents) / 100);
}
