#pragma once
// Registering the build's component servers into a test's private registry, as regsvr does.

#include <string>
#include <vector>

#include "test_env.hpp"

namespace testenv {

// Registers each of `servers` (file names in the build's binary folder) in turn into the
// registry that TESSALINE_REGISTRY names, as `regsvr <server>` does, and returns the first
// failure (exit code and output), else exit code 0 and regsvr's output.
//
// regsvr is a process that loads each server, which costs about as much as a test does, and
// fixtures register the same servers into a new registry for every test. So when the registry
// file does not exist yet and this process has already registered the same servers, in the same
// order, into a registry that did not exist either, the file is made as a copy of what regsvr
// wrote then (the content depends on the servers alone). Any other case runs regsvr.
CommandResult registerServers(const std::vector<std::string>& servers);

}  // namespace testenv
