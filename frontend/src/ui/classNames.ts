import { clsx, type ClassValue } from 'clsx';
import { twMerge } from 'tailwind-merge';

/**
 * Joins class values (strings, arrays, {class: condition} records; false, null and undefined are
 * dropped) and resolves Tailwind conflicts: of two classes setting the same property the later
 * wins ("px-4 px-3" -> "px-3"), while a refinement stays beside the general class ("p-6 pt-0").
 */
export function classNames(...values: ClassValue[]): string {
  return twMerge(clsx(values));
}
