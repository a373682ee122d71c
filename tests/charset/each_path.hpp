// Tests of the charset that run on every path (vantok/core/path_in_use.hpp)
// this processor has, each with that path in use: a suite derives its
// fixture from EachPath and is instantiated with CHARSET_ON_EACH_PATH.
// Paths the processor cannot run are skipped.
#ifndef TESTS_CHARSET_EACH_PATH_HPP
#define TESTS_CHARSET_EACH_PATH_HPP

#include <gtest/gtest.h>

#include <vantok/core/path_in_use.hpp>

#include "kernels.hpp"

class EachPath : public testing::TestWithParam<vantok::Path> {
protected:
    void SetUp() override {
        if (!vantok::IsSupported(GetParam())) GTEST_SKIP() << "this processor cannot run the path";
        ASSERT_TRUE(vantok::UsePath(GetParam()));
        ASSERT_EQ(&ActiveCharsetKernels(), &CharsetKernelsOf(GetParam()));
    }
    void TearDown() override { vantok::UsePath(vantok::FastestPath()); }

    const CharsetKernels& Kernels() const { return CharsetKernelsOf(GetParam()); }
};

#define CHARSET_ON_EACH_PATH(Suite)                                                     \
    INSTANTIATE_TEST_SUITE_P(EveryPath, Suite, testing::ValuesIn(vantok::AllPaths),    \
                             [](const testing::TestParamInfo<vantok::Path>& info) {     \
                                 return std::string(vantok::PathName(info.param));      \
                             })

#endif  // TESTS_CHARSET_EACH_PATH_HPP
