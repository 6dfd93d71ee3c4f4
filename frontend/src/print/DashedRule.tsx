/** The dashed line that parts the blocks of a roll receipt. */
export function DashedRule() {
  return <div style={{ borderTop: '1px dashed black', margin: '4px 0' }} />;
}
