#pragma once
// The font every window uses: the closest common sans face at the design's 8 points.

#include <QFont>

namespace corvane::ui {

inline QFont DesignFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

}  // namespace corvane::ui
