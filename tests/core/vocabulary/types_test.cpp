/*
 * Pins the numeric side of the vocabulary enums: the mask bits of the object kind set, the names
 * given for enumerators, and one server version's ordinal.
 */
#include <gtest/gtest.h>

#include "core/vocabulary/server_versions.h"
#include "core/vocabulary/types.h"

namespace qln {
namespace {

TEST(CmpObjSet, RawMaskRoundTripsAndAllKindsIs7FFFFF) {
  using enum TCmpObjType;
  EXPECT_EQ(TCmpObjSetType::All().ToMask(), 0x7FFFFFu);
  auto s = TCmpObjSetType::FromMask(0x7FFFFF);
  EXPECT_TRUE(s.Contains(coDomain));
  EXPECT_TRUE(s.Contains(coDescription));
  s.Exclude(coTable);
  // `coTable` is bit 4, so excluding it clears 0x10 and leaves 0x7FFFEF.
  EXPECT_EQ(s.ToMask(), 0x7FFFFFu & ~(1u << 4));
  // Bits above the 23 kinds are not members and do not survive a round trip.
  EXPECT_EQ(TCmpObjSetType::FromMask(0xFFFFFFFF).ToMask(), 0x7FFFFFu);
}

TEST(EnumNames, FollowTheOrdinals) {
  EXPECT_EQ(ToString(TDbObject::dboTblLIst), "dboTblLIst");
  EXPECT_EQ(ToString(TDbObject::dboUseOfList), "dboUseOfList");
  EXPECT_EQ(ToString(TGrantPrivilege::gntForceAnyTransaction), "gntForceAnyTransaction");
  EXPECT_EQ(ToString(TUserType::usrUsr), "usrUsr");
  EXPECT_EQ(ToString(TIBSQLServerVersionType::st_InterBase_75), "st_InterBase_75");
  // Fails if an enumerator is inserted or removed ahead of this one and so shifts its value.
  EXPECT_EQ(static_cast<int>(TIBSQLServerVersionType::st_InterBase_6x), 2);
}

}  // namespace
}  // namespace qln
