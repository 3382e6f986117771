#pragma once
// The root of every framework interface. It carries no operation of its own; the virtual
// destructor lets an owner that only knows the root destroy any object.

class IZelBase {
public:
    virtual ~IZelBase() = default;
};
