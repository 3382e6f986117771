#pragma once
// An IPv4 address field: takes only what can grow into a dotted address of four numbers up to
// 255, and reads a blank field as 0, so an empty control reads "0.0.0.0".

#include <QLineEdit>

#include <string>

class CIPAddressEdit : public QLineEdit {
public:
    explicit CIPAddressEdit(QWidget* parent = nullptr);

    // The four fields, blank ones as 0.
    std::string GetAddress() const;
    // Shows a dotted address; anything else empties the field.
    void SetAddress(const std::string& address);
};
