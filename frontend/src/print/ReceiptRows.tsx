export interface ReceiptRow {
  label: string;
  value: string | number;
  bold?: boolean;
}

export interface ReceiptRowsProps {
  rows: readonly ReceiptRow[];
}

/** Label and value pairs of a receipt, values at the end of the line. */
export function ReceiptRows({ rows }: ReceiptRowsProps) {
  return (
    <table className="receipt">
      <tbody>
        {rows.map((row, i) => (
          <tr key={i} style={row.bold ? { fontWeight: 'bold' } : undefined}>
            <td style={{ paddingInlineEnd: 8 }}>{row.label}</td>
            <td style={{ textAlign: 'end' }}>
              <bdi>{row.value}</bdi>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
