#include "IPAddressEdit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>

namespace {
const QString kByte = QStringLiteral("(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])");
} // namespace

CIPAddressEdit::CIPAddressEdit(QWidget* parent) : QLineEdit(parent) {
    // While typing, fields may still be blank; the whole text never has more than four.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression("(" + kByte + "?\\.){0,3}" + kByte + "?"), this));
}

std::string CIPAddressEdit::GetAddress() const {
    QStringList fields = text().split('.');
    while (fields.size() < 4)
        fields.append(QString());
    QStringList numbers;
    for (int k = 0; k < 4; ++k)
        numbers.append(QString::number(fields[k].toInt()));
    return numbers.join('.').toStdString();
}

void CIPAddressEdit::SetAddress(const std::string& address) {
    const QString text = QString::fromStdString(address);
    const QRegularExpression full("^(" + kByte + "\\.){3}" + kByte + "$");
    setText(full.match(text).hasMatch() ? text : QString());
}
