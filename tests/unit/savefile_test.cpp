#include <gtest/gtest.h>

#include "savegame/fields.hpp"

namespace talviron {
namespace {

TEST(Layout, ClassicLayoutHasNoSuperShotgun) {
    EXPECT_EQ(FindField(ClassicLayout, FieldId::SuperShotgun), nullptr);
    EXPECT_EQ(FindField(ClassicLayout, FieldId::Health)->offset, 82);
}

}  // namespace
}  // namespace talviron
