"""What the scripts' tests share: each expectation printed as met or not,
the unmet ones kept for the exit status."""


class Expectations:
    def __init__(self):
        self.failures = []

    def __call__(self, condition, what, detail=""):
        """Prints what was expected, ok or FAIL (then the detail)."""
        print(("ok   " if condition else "FAIL ") + what)
        if not condition:
            if detail:
                print(detail)
            self.failures.append(what)

    def status(self):
        return 1 if self.failures else 0
