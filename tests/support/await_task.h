#pragma once

// Runs a coroutine to its end on the event loop in a test and hands back its result.

#include "event_loop.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <optional>

namespace vidora::test {

template<typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    auto run = [&](QCoro::Task<T> t) -> QCoro::Task<> { result = co_await std::move(t); };
    auto runner = run(std::move(task));
    EXPECT_TRUE(spinUntil([&] { return result.has_value(); }));
    return result.value_or(T{});
}

inline void awaitVoid(QCoro::Task<> task)
{
    bool done = false;
    auto run = [&](QCoro::Task<> t) -> QCoro::Task<> {
        co_await std::move(t);
        done = true;
    };
    auto runner = run(std::move(task));
    EXPECT_TRUE(spinUntil([&] { return done; }));
}

} // namespace vidora::test
