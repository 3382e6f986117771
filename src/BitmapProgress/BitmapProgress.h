#pragma once
// A progress bar drawn from a skin of nine tiles, placed either in a pane of the main window's
// status bar or over a widget of a dialog, with a text beside it that can carry the share done
// and a time estimate. It refreshes its text every 500 ms by itself.

#include "ZelExport.h"

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

#define ZEL_BITMAP_PROGRESS_API ZEL_EXPORT

class QStatusBar;
class QTimer;

class ZEL_BITMAP_PROGRESS_API CBitmapProgress : public QWidget {
public:
    // In status-bar pane 0: "Work in progress", upper 100, mode 1, size 200, built-in skin.
    CBitmapProgress();
    // In a status-bar pane; pane 0 is the message area, the others the status bar's widgets
    // from left to right. A null skin takes the built-in one.
    CBitmapProgress(const QString& text, int upper, int progress, int pane, int size,
                    const QImage* skin, bool reverse);
    // Over a widget of a dialog, with an optional widget (anything with a "text" property) for
    // the text.
    CBitmapProgress(QWidget* target, int upper, const QImage* skin, bool reverse, QWidget* textCtrl,
                    const QString& text, int progress);
    ~CBitmapProgress() override;

    bool SetBitmap(const QImage* skin, bool refresh = true);
    static bool CopyBitmap(QImage* destination, const QImage* source);
    // Brings the source to the display's pixel format; false when it already had it (a copy).
    static bool ConvBitmap(QImage* destination, const QImage* source);

    bool SetRange(int lower, int upper, int step = 1, bool resample = false, bool refresh = true);
    int SetPos(int position, bool refresh = true);
    int OffsetPos(int difference, bool refresh = true);
    int SetStep(int step);
    int StepIt(bool refresh = true);
    int SetStart(int start, bool refresh = true);
    // With percent, the share of the range in 1/256 percent.
    int GetPos(bool percent = false) const;
    int GetStart(bool percent = false) const;
    int GetStep() const { return m_step; }
    int GetLower() const { return m_lower; }
    int GetUpper() const { return m_upper; }
    bool SetSize(int size, bool refresh = true);
    int GetSize() const;
    void Reset(bool refresh = true);
    bool SetText(const QString& text, bool refresh = true);
    bool SetProgress(int progress, bool refresh = true);
    int GetProgress() const { return m_progress; }
    bool RefreshPanes();

    // Tests drive time and text widths; by default the local clock and the text widget's font.
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void SetTextWidth(std::function<int(const QString&)> width) { m_textWidth = std::move(width); }

protected:
    bool CreateCommon(const QString& text, int upper, int progress, const QImage* skin, bool reverse);
    bool ProgressInStatusBar(const QString& text, int upper, int progress, int pane, int size,
                             const QImage* skin, bool reverse);
    bool ProgressInDialog(QWidget* target, int upper, const QImage* skin, bool reverse,
                          QWidget* textCtrl, const QString& text, int progress);
    void Clear();
    static QStatusBar* GetStatusBar();
    bool GetTargetRect(QRect& rect) const;
    // Shortens the text with "..." to fit width - extra: 0 when it fits, the number of
    // characters dropped, or minus its length when not even one character and "..." fit.
    int CompactText(QString& text, int width, int extra) const;
    bool GetTimed(QString& text) const;
    bool UpdateProgress(QRect* client = nullptr);
    void paintEvent(QPaintEvent* event) override;

private:
    void Init();
    QRect PaneRect(int pane) const;
    int TextWidth(const QString& text) const;
    QDateTime Now() const;
    void DrawTile(QPainter& dc, int tile, int at) const;
    void PaintFull(QPainter& dc, int length, int a);
    void PaintIncremental(QPainter& dc, int a);
    QRect ClientRect() const;
    std::int64_t Share(int value, int factor) const;

    bool m_created = false;
    bool m_vertical = false;
    int m_size = 0;
    int m_pane = 0;
    QPointer<QWidget> m_target;
    QPointer<QWidget> m_textCtrl;
    QPointer<QStatusBar> m_statusBar;

    QString m_text;
    QString m_lastText;
    QString m_savedText;
    int m_progress = 1;

    int m_lower = 0;
    int m_upper = 100;
    int m_step = 1;
    int m_start = 0;
    int m_pos = 0;
    int m_prevStart = 0;
    int m_prevPos = 0;

    int m_startPixel = 0;
    int m_endPixel = 0;
    int m_lastTile = 0;
    int m_drawnStart = 0;
    int m_drawnEnd = 0;
    int m_drawnLast = 0;
    bool m_reverse = false;

    int m_tileWidth = 0;
    int m_tileHeight = 0;
    QImage m_tiles;
    QImage m_paint;

    QRect m_lastRect;
    QSize m_paintedSize;
    QDateTime m_startTime;

    QTimer* m_timer = nullptr;
    std::function<QDateTime()> m_clock;
    std::function<int(const QString&)> m_textWidth;
};
