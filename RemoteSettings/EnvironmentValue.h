#pragma once

#include <utility>

// A value given per kind of build. Nothing chooses at run time: every build uses the store value,
// and the others are dropped.
template <typename T> struct EnvironmentValue {
    T value;

    EnvironmentValue(T appStore, [[maybe_unused]] T dev) : value(std::move(appStore)) {}
    EnvironmentValue(T appStore, [[maybe_unused]] T dev, [[maybe_unused]] T ci)
        : value(std::move(appStore)) {}
};

template <typename T> T environmentValue(T appStore, [[maybe_unused]] T dev) {
    return appStore;
}

template <typename T> T environmentValue(T appStore, [[maybe_unused]] T dev, [[maybe_unused]] T ci) {
    return appStore;
}
