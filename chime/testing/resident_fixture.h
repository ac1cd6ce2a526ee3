// The fixture of the tests that meet resident copies: a resident scope of
// the test's own and the children that stand for resident copies, both gone
// after the test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "chime/testing/resident_scope.h"

namespace chime::testing {

class ResidentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    scope_ = std::make_unique<ResidentScope>();
    children_ = std::make_unique<ChildProcesses>();
  }
  void TearDown() override {
    children_.reset();
    scope_.reset();
  }

  // The value of QBX_RESIDENT_SCOPE, for programs the test starts.
  const std::string& Scope() const { return scope_->name(); }
  std::string ObjectPath(const std::string& what) const { return scope_->ObjectPath(what); }

  // Runs setup in a child that stays until stopped (a resident copy); the
  // test fails when setup does.
  pid_t StartChild(const std::function<bool()>& setup) {
    const pid_t pid = children_->Start(setup);
    EXPECT_GT(pid, 0) << "the child's set-up failed";
    return pid;
  }
  void StopChild(pid_t pid) { children_->Stop(pid); }

 private:
  std::unique_ptr<ResidentScope> scope_;
  std::unique_ptr<ChildProcesses> children_;
};

}  // namespace chime::testing
