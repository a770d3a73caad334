// Logging chain: the logging API object, fan-out, .csl files and the system-log sink.
