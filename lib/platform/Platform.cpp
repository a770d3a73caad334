// Linux implementations of the operating-system facilities the program uses.
