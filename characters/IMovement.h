#pragma once

// The speeds of whatever makes an object walk (m/s).
class IMovement {
public:
  virtual ~IMovement() = default;
  virtual float Speed() const = 0;
  virtual void SetSpeed(float value) = 0;
  virtual float NormalSpeed() const = 0;
  virtual float RunningSpeed() const = 0;
  virtual float Velocity() const = 0;
  virtual void SetVelocity(float value) = 0;
};
