// Test support: one member of staff as the staff list answers it.

import type { StaffData, StaffMember } from '../bridge/bindings.gen';

export function staffMember(id: number, name: string, over: Partial<StaffData> = {}): StaffMember {
  return {
    id,
    data: { name, role: 'sales_person', phone: '', cnic: '', userId: null, joiningDate: null, isActive: true, ...over },
    userName: null,
  };
}
