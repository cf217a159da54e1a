#pragma once

// Task: the base of the steps that node graphs run.

#include <string>

namespace platform::graph {

// The base of the steps that node graphs run: action tasks (do something,
// then end) and condition tasks (answer whether something holds). Graphs
// create and configure their tasks and drive them by hand; tasks hold no
// reference to a graph.
class Task {
public:
  virtual ~Task() = default;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  // The text a graph editor shows for the task. By default the task's class
  // name without namespaces ("SendEvent<Opened>").
  virtual std::string Summary() const;

  // The class name of the task without namespaces, template arguments
  // included.
  std::string ShortTypeName() const;

protected:
  Task() = default;
};

}  // namespace platform::graph
