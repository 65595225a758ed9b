"""Stand-in of the Ulvo Python platform: command lines and core modules."""
