/*
 * Checks how MKeyHelper turns an accelerator entry into display text. The modifiers always come in
 * the order Ctrl, Shift, Alt and are joined by "+", followed by the key text. A character key is
 * printed as it is, and a virtual-key code is printed through a name table. With no accelerator
 * set, the output is an empty string. Codes the table lacks add no key text, but their modifier
 * prefix is still written.
 */
#include "zel/util/MKeyHelper.h"

#include <gtest/gtest.h>

using zel::ACCEL;
using zel::CString;
using zel::lib::MKeyHelper;
using namespace zel::platform;

TEST(MKeyHelper, FormatsModifiersThenTheKey) {
    struct Case {
        unsigned char flags;
        unsigned short key;
        const char* want;
    } cases[] = {
        {FCONTROL | FALT, 'A', "Ctrl+Alt+A"},
        {FALT | FSHIFT | FCONTROL, 'a', "Ctrl+Shift+Alt+a"},
        {FCONTROL, 27, "Ctrl+"},  // escape adds no key text
        {0, 27, ""},
        {FCONTROL | FSHIFT | FVIRTKEY, 0x74, "Ctrl+Shift+F5"},
        {FVIRTKEY, 0x24, "Home"},  // the navigation block, not the keypad's Num 7
        {FALT | FVIRTKEY, 0x22, "Alt+Page Down"},
        {FVIRTKEY, 0x2E, "Delete"},
        {FVIRTKEY, 0x67, "Num 7"},
        {FVIRTKEY | FCONTROL, 0xBC, "Ctrl+,"},
        {FVIRTKEY | FSHIFT, 0x07, "Shift+"},  // a code without a name
        {FVIRTKEY, 0x1234, ""},
        {0, 0, ""},
    };
    for (const Case& c : cases) {
        // The third member is the command id, which Format does not use. The output starts as
        // "stale" so the test can show that Format replaces it and does not append to it.
        ACCEL accel{c.flags, c.key, 100};
        CString text("stale");
        MKeyHelper(&accel).Format(text);
        EXPECT_STREQ(text, c.want) << int(c.flags) << " " << c.key;
    }
}

// A default-built helper has no accelerator, so Format must clear the "stale" text. Once
// SetAccelerator is called, the same helper formats that entry.
TEST(MKeyHelper, WithoutAnAcceleratorTheTextIsEmpty) {
    CString text("stale");
    MKeyHelper helper;
    helper.Format(text);
    EXPECT_TRUE(text.IsEmpty());

    ACCEL accel{FCONTROL, 'S', 1};
    helper.SetAccelerator(&accel);
    helper.Format(text);
    EXPECT_STREQ(text, "Ctrl+S");
}

TEST(MKeyHelper, VirtualKeyTextsAreCapitalisedOnce) {
    // The using-declaration makes the protected AddVirtKeyStr public, so the test can call it
    // directly.
    struct Exposed : MKeyHelper {
        using MKeyHelper::AddVirtKeyStr;
    } helper;
    CString text;
    helper.AddVirtKeyStr(text, 0x11, 0);  // Ctrl
    helper.AddVirtKeyStr(text, 0x21, 0);  // Page Up, as on the navigation block
    helper.AddVirtKeyStr(text, 0x74, 1);  // F5
    // Each call adds "+" before its text when the string is already non-empty. Only the first
    // letter of a name is capitalised, which gives "Page up", while Format's "Page Down" keeps its
    // own capitals.
    EXPECT_STREQ(text, "Ctrl+Page up+F5");

    CString more;
    helper.AddVirtKeyStr(more, 0x14, 0);
    helper.AddVirtKeyStr(more, 0xBA, 0);
    helper.AddVirtKeyStr(more, 0x6A, 1);
    EXPECT_STREQ(more, "Caps lock+;+Num *");
}
