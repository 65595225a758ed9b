"""Core modules: ecosystem, image generator, accelerator report, Amazon Q adapter, security scanner."""
