// The native window in this process, on the fakes of the platform services.
#include "settings_window/form1_win32.h"

#include <gtest/gtest.h>

#include "tests/support/fake_services.h"

namespace {

TEST(Form1Win32, Opens) {
  FakePlatform platform;
  Form1 form(platform.services());
  ASSERT_NE(form.handle(), nullptr);
  EXPECT_NE(form.control("cboHilight"), nullptr);
}

}  // namespace
