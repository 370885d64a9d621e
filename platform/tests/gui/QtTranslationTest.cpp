// Qt's own texts (standard buttons of the common dialogs) follow the build:
// Japanese in a Japanese build.
#include "platform/Flavour.h"
#include "platform/Loop.h"

#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(QtTranslation, JapaneseBuildShowsQtStandardButtonsInJapanese) {
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    kq::StartGui();
    QDialogButtonBox box(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("キャンセル"));
    EXPECT_EQ(box.button(QDialogButtonBox::Open)->text(), QString::fromUtf8("開く"));
    kq::SetBuildFlavour(kq::BuildFlavour::English);
}

} // namespace
