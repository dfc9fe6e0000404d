// The library's entry point: the platform layer supplies it where the system needs one.
