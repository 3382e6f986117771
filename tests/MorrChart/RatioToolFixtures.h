#pragma once
// The tool pane of DrawToolFixtures with a paint device that records the texts a tool draws,
// for the ratio tools' labels.

#include "DrawToolFixtures.h"

#include <QPaintEngine>
#include <QPainter>

#include <cmath>
#include <string>
#include <vector>

// A paint device that keeps the texts drawn on it and where their top-left corners are.
class TextRecorder : public QPaintDevice {
public:
    struct Text {
        CPoint at;
        std::string text;
    };
    QPaintEngine* paintEngine() const override { return &m_engine; }
    std::vector<Text> texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return 400;
        case PdmHeight:
            return 200;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            const int ascent = static_cast<int>(std::lround(item.ascent()));
            texts.push_back({{static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())) - ascent},
                             item.text().toStdString()});
        }
        Type type() const override { return User; }
        std::vector<Text> texts;
    };
    mutable Engine m_engine;
};

inline std::vector<std::string> TextsOf(const std::vector<TextRecorder::Text>& texts) {
    std::vector<std::string> out;
    for (const auto& t : texts) out.push_back(t.text);
    return out;
}

struct RatioToolTest : ToolTest {
    QImage Paint() {
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter dc(&image);
        sheet.Draw(&dc);
        return image;
    }
    // The labels of one tool drawn in the mode.
    static std::vector<TextRecorder::Text> Labels(CTrendLineBase& tool, int mode) {
        TextRecorder device;
        QPainter dc(&device);
        tool.DrawLine(&dc, mode);
        dc.end();
        return device.texts();
    }
    CRect Plot() const { return pane->GetGraphRect(); }
};

