import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { CardDescription } from '../../ui/CardDescription';
import { CardHeader } from '../../ui/CardHeader';
import { CardTitle } from '../../ui/CardTitle';
import { classNames } from '../../ui/classNames';
import { AddByName, type AddByNameProps } from './AddByName';

export interface ListColumn<Row> {
  /** The column's heading; the table has a heading row when any column has one. */
  header?: string;
  cell: (row: Row, index: number) => ReactNode;
  className?: string;
}

export interface ListTabProps<Row> {
  title: string;
  hint?: string;
  className?: string;
  /** The header's button, for rows added through a dialog. */
  add?: { label: string; onClick: () => void };
  /** The name box above the list, for rows added by name alone. */
  addByName?: AddByNameProps;
  /** A failed load or save, shown above the list. */
  error?: unknown;
  rows: readonly Row[];
  rowKey: (row: Row) => number;
  columns: readonly ListColumn<Row>[];
  /** Greys out the rows switched off. */
  inactive?: (row: Row) => boolean;
  testId: string;
  /** The tab's dialogs. */
  children?: ReactNode;
}

// Room between the columns, so neighbouring headings and cells never run together.
const cellClass = 'px-3 py-2 first:ps-0 last:pe-0';

/** A settings tab that lists rows in a table, with a way to add one and an action or two per row. */
export function ListTab<Row>({
  title,
  hint,
  className,
  add,
  addByName,
  error,
  rows,
  rowKey,
  columns,
  inactive,
  testId,
  children,
}: ListTabProps<Row>) {
  const { t } = useTranslation();
  const headed = columns.some((c) => c.header !== undefined);

  return (
    <Card className={className}>
      <CardHeader className={classNames('flex-row justify-between gap-4', hint ? 'items-start' : 'items-center')}>
        <div className="flex flex-col gap-1.5">
          <CardTitle>{title}</CardTitle>
          {hint && <CardDescription>{hint}</CardDescription>}
        </div>
        {add && <Button onClick={add.onClick}>{add.label}</Button>}
      </CardHeader>
      <CardContent className="flex flex-col gap-3">
        {addByName && <AddByName {...addByName} />}
        {error ? <Alert variant="destructive">{errorText(t, error)}</Alert> : null}
        <table className="w-full" data-testid={testId}>
          {headed && (
            <thead>
              <tr className="border-b text-sm text-muted-foreground">
                {columns.map((column, i) => (
                  <th key={i} className={classNames(cellClass, 'text-start font-medium')}>
                    {column.header}
                  </th>
                ))}
              </tr>
            </thead>
          )}
          <tbody>
            {rows.map((row, index) => (
              <tr key={rowKey(row)} className={classNames('border-b', inactive?.(row) && 'text-muted-foreground')}>
                {columns.map((column, i) => (
                  <td key={i} className={classNames(cellClass, column.className)}>
                    {column.cell(row, index)}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </CardContent>
      {children}
    </Card>
  );
}
