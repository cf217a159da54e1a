#pragma once

// Reflectable: the root class of everything the type registry describes.

namespace platform {

// Root of every class that the type registry describes: records of the case
// data, saved plain objects, script action objects, event classes.
//
// It carries nothing but a virtual destructor, so that an object created by
// the registry's factory (of the class an xsi:type or a stored class name
// chooses) can be handed back as its declared base and its dynamic class can
// be looked up (typeid). A registered class must reach Reflectable along one
// non-virtual path; interfaces (abstract classes without state) stay outside
// it and may use virtual inheritance among themselves.
class Reflectable {
public:
  virtual ~Reflectable() = default;

protected:
  Reflectable() = default;
  Reflectable(const Reflectable&) = default;
  Reflectable(Reflectable&&) = default;
  Reflectable& operator=(const Reflectable&) = default;
  Reflectable& operator=(Reflectable&&) = default;
};

}  // namespace platform
