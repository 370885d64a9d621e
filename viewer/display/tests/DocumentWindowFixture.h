// The fixture of a document window's tests: the program's root master (the
// shared fonts and icon strips), a document opened through a link that notes
// the modified flag, and the window's root in a host window of its own, all
// taken down in order. Message boxes answer OK; the build is English unless
// a test switches it, and English again afterwards.
// Include it first: the data model's headers come before Qt's, whose
// "slots" would clash.
#pragma once

#include "ModelFixture.h"

#include "GadgetTestUtil.h"
#include "GuiFixture.h"

#include "gadget/GRootMaster.h"

#include "platform/Flavour.h"
#include "platform/MessageBox.h"

#include <memory>

template <class Root> class DocumentWindowFixture : public kqtest::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        kq::SetMessageBoxHook([](const kq::MessageBoxRequest&) { return IDOK; });
        master = std::make_unique<CGRootMaster>(nullptr, 0);
        master->CreateManagers();
    }
    void TearDown() override {
        host.root = nullptr;
        delete root;
        root = nullptr;
        if (host.GetSafeHwnd()) host.DestroyWindow();
        document.reset();
        master.reset();
        kq::SetMessageBoxHook(nullptr);
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        GuiFixture::TearDown();
    }

    std::unique_ptr<CGRootMaster> master;
    modeltest::NotedLink link;
    std::unique_ptr<CGKQDocument> document;
    gtest_gadget::RootHost host;
    Root* root = nullptr;
};
