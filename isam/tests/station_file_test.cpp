// The station file of the shared kind: numbers taken and given back by
// processes, a dead station's number taken again, and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "child_process.h"
#include "lock_fixture.h"
#include "platform/dos_file.h"

namespace isam::testing {
namespace {

class StationFileTest : public LockTest {
 protected:
  std::string File() const { return Name("STATIONS.LOG"); }
  std::vector<std::uint8_t> Bytes() const { return ReadHost("STATIONS.LOG"); }
  static std::vector<std::uint8_t> Taken(std::initializer_list<int> stations) {
    std::vector<std::uint8_t> b(50, 0);
    for (int s : stations) b[s - 1] = 1;
    return b;
  }
};

TEST_F(StationFileTest, StationsTakeAndGiveBackTheirNumbers) {
  DbTakeStation(File());
  ASSERT_DB_OK();
  EXPECT_EQ(TakenStation(), 1);
  EXPECT_EQ(Bytes(), Taken({1}));

  ChildProcess second([this](ChildProcess& self) {
    DbTakeStation(File());
    self.Report(DbOk ? TakenStation() : -DbError);
    self.Await();
    DbReleaseStation(File());
    return DbOk ? 0 : 1;
  });
  std::int32_t number = 0;
  ASSERT_TRUE(second.Receive(number));
  EXPECT_EQ(number, 2);
  EXPECT_EQ(Bytes(), Taken({1, 2}));

  // The shared kind starts with the number taken.
  Settings.networkKind = 2;
  ASSERT_TRUE(DbNetStart(true));
  EXPECT_EQ(Station, 1);
  EXPECT_EQ(MaxStation, 50);

  second.Signal();
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_EQ(Bytes(), Taken({1}));

  // After the network stops the remembered number is given back; the last
  // one out erases the file.
  DbNetStop();
  EXPECT_EQ(Station, 0);
  DbReleaseStation(File());
  EXPECT_DB_OK();
  EXPECT_EQ(TakenStation(), -1);
  EXPECT_FALSE(std::filesystem::exists(HostPath("STATIONS.LOG")));
}

TEST_F(StationFileTest, ADeadStationsNumberIsTakenAgain) {
  ChildProcess dying([this](ChildProcess& self) {
    DbTakeStation(File());
    self.Report(TakenStation());
    self.Await();  // killed here
    return 0;
  });
  std::int32_t number = 0;
  ASSERT_TRUE(dying.Receive(number));
  EXPECT_EQ(number, 1);
  dying.Kill();
  dying.Wait();
  EXPECT_EQ(Bytes(), Taken({1}));  // still marked taken

  DbTakeStation(File());
  EXPECT_DB_OK();
  EXPECT_EQ(TakenStation(), 1);
  EXPECT_EQ(Bytes(), Taken({1}));
}

TEST_F(StationFileTest, ImpossibleContentIsTakenAsLeftByDeadStations) {
  std::vector<std::uint8_t> junk(80, 0xFF);
  WriteHost("STATIONS.LOG", junk);
  DbTakeStation(File());
  EXPECT_DB_OK();
  EXPECT_EQ(TakenStation(), 1);
  junk[0] = 1;
  EXPECT_EQ(Bytes(), junk);
  // A short file: the missing bytes are free.
  DbReleaseStation(File());
  WriteHost("STATIONS.LOG", {1, 1});
  DbTakeStation(File());
  EXPECT_DB_OK();
  EXPECT_EQ(TakenStation(), 1);
  EXPECT_EQ(Bytes().size(), 50u);
}

TEST_F(StationFileTest, RefusalsLeaveTheFileAsItWas) {
  // 50 running stations: each holds its life lock on a handle of its own.
  WriteHost("STATIONS.LOG", std::vector<std::uint8_t>(50, 1));
  std::vector<platform::DosHandle> stations;
  for (std::uint32_t i = 0; i < 50; ++i) {
    platform::DosHandle h = -1;
    ASSERT_EQ(platform::DosOpen(File(), platform::kDosReadWrite | platform::kDosDenyNone, h), 0);
    ASSERT_EQ(platform::DosLockRegion(h, 50 + i, 1), 0);
    stations.push_back(h);
  }
  DbTakeStation(File());
  EXPECT_DB_ERROR(kErrNoFreeStation);
  EXPECT_EQ(TakenStation(), -1);

  // Another station busy in the file all the while.
  ASSERT_EQ(platform::DosLockRegion(stations[0], 0, 50), 0);
  DbTakeStation(File());
  EXPECT_DB_ERROR(kErrStationFileLocked);
  EXPECT_EQ(Bytes(), std::vector<std::uint8_t>(50, 1));
  for (platform::DosHandle h : stations) platform::DosClose(h);

  // Nothing to give back.
  DbReleaseStation(File());
  EXPECT_DB_ERROR(kErrStationRange);
  EXPECT_EQ(Bytes(), std::vector<std::uint8_t>(50, 1));
}

}  // namespace
}  // namespace isam::testing
