// Tab bars keep the chosen tab in the address, which changes at once; the tab is drawn a moment
// later. Waiting for it keeps a test from reading the tab that was showing before.

/** Clicks the tab named under `scope` (a page or a locator) and waits until it shows as chosen. */
export async function chooseTab(scope, name, { exact = true } = {}) {
  await scope.getByRole('tab', { name, exact }).click();
  await scope.getByRole('tab', { name, exact, selected: true }).waitFor();
}
