#pragma once
// Creating the library's classes in-process for unit tests (linked with tessadeck_core and
// the scripted data-access stand-in).

#include <gtest/gtest.h>

#include "fake_dao.hpp"
#include "library.hpp"
#include "tessadeck/tessadeck.hpp"

namespace recordlibtest {

// A new object of public class `Class`, asked for its default interface.
template <class Class>
com::ComPtr<typename Class::Interface> create() {
    const com::ClassEntry* entry = tessadeck::typeLibrary().find(Class::clsid);
    if (!entry) throw std::runtime_error(std::string("no class ") + Class::className);
    return entry->create().template as<typename Class::Interface>();
}

// Each test starts from an empty script.
class ScriptedTest : public ::testing::Test {
protected:
    void SetUp() override { fakedao::reset(); }
    fakedao::Script& script() { return fakedao::script(); }
    const std::vector<std::string>& sent() { return fakedao::sent(); }
};

}  // namespace recordlibtest
