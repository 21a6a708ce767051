// SPDX-License-Identifier: MIT
#include "app/program_icon.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

namespace mogurappa {
namespace {

// Each size must come from its own picture: a missing or misnamed resource would leave Qt to
// scale another one, which shows only as a blurred title bar or taskbar.
TEST(ProgramIcon, HoldsADrawingForEverySize) {
  const QIcon icon = ProgramIcon();
  for (const int size : kProgramIconSizes) {
    SCOPED_TRACE(size);
    const QImage own(QStringLiteral(":/icons/mogurappa-%1.png").arg(size));
    ASSERT_EQ(own.size(), QSize(size, size));
    const QImage shown = icon.pixmap(QSize(size, size)).toImage();
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
              own.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  }
}

}  // namespace
}  // namespace mogurappa
