#pragma once
// Engine text (Big5) at the widget edge.

#include <QString>
#include <string>
#include <string_view>

namespace zel {
QString ToQString(std::string_view big5);
std::string FromQString(const QString& text);
}  // namespace zel
