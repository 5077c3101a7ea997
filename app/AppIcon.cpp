#include "app/AppIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace mailvane {

// Drawn here rather than loaded, so it needs no image plugin and no file: an
// envelope under a vane's arrow, the same design as the installed icon.
QIcon AppIcon() {
  static const QIcon icon = [] {
    QIcon drawn;
    for (int size : {16, 24, 32, 48, 64, 128}) {
      QPixmap pixmap(size, size);
      pixmap.fill(Qt::transparent);
      QPainter painter(&pixmap);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.scale(size / 64.0, size / 64.0);
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0x2b, 0x6c, 0xb0));
      painter.drawRoundedRect(QRectF(4, 16, 56, 40), 6, 6);
      painter.setPen(QPen(QColor(0xff, 0xff, 0xff), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      QPainterPath flap;
      flap.moveTo(8, 21);
      flap.lineTo(32, 39);
      flap.lineTo(56, 21);
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(flap);
      painter.setPen(QPen(QColor(0xf2, 0x9d, 0x1f), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.drawLine(QPointF(14, 8), QPointF(50, 8));
      QPainterPath head;
      head.moveTo(44, 2);
      head.lineTo(52, 8);
      head.lineTo(44, 14);
      painter.drawPath(head);
      painter.end();
      drawn.addPixmap(pixmap);
    }
    return drawn;
  }();
  return icon;
}

}  // namespace mailvane
