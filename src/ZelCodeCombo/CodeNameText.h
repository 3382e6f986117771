#pragma once
// The label to the right of a code input that shows the selected code's name: coloured when
// the name carries the halted "(停)" or over-time "(延)" mark, with a font that shrinks until
// the name fits, and the full name as its tool tip. A click hands the focus back to the box.

#include <QAbstractButton>

class ICodeInputOwner;

class CCodeNameText : public QAbstractButton {
public:
    explicit CCodeNameText(QWidget* parent);

    void SetOwner(ICodeInputOwner* owner) { m_pOwner = owner; }
    void SetTipText(const QString& text) { setToolTip(text); }

    // The colours of a name (blanks already removed): background and text.
    static void NameColors(const QString& name, QColor& back, QColor& text);
    // The font in which text fits width: the height steps towards zero while the text is more
    // than 4 pixels too wide, never below a height of 4.
    static QFont FitFont(QFont font, const QString& text, int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnClicked();

    ICodeInputOwner* m_pOwner = nullptr;
};
